# The board's bridge to the shape-recogniser plug-in, loaded at run time.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Recognizer.cpp ${CMAKE_CURRENT_LIST_DIR}/Recognizer.h
    ${CMAKE_CURRENT_LIST_DIR}/RecognizerPlugin.cpp ${CMAKE_CURRENT_LIST_DIR}/RecognizerPlugin.h
    ${CMAKE_CURRENT_LIST_DIR}/RecognizerResult.h)
# Only the interface's header: the library itself is loaded by name.
target_link_libraries(ls_client_objects PRIVATE ls_recognizer_interface)
