# Free helpers the classroom's tools and chat share: room messages, the service pattern of the
# tools, random draws and participants' names.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Helper.cpp ${CMAKE_CURRENT_LIST_DIR}/Helper.h)
