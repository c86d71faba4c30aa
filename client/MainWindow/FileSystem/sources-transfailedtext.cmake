# The texts that explain a failed conversion.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TransFailedText.cpp ${CMAKE_CURRENT_LIST_DIR}/TransFailedText.h)
