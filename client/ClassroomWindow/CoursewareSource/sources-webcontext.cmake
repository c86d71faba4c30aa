# The page bridge object of the web courseware and the slide player.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WebEngineJsContext.cpp ${CMAKE_CURRENT_LIST_DIR}/WebEngineJsContext.h)
