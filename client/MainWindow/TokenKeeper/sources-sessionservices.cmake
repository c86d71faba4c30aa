# The services that keep a logged-in session healthy.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppStatusListener.cpp ${CMAKE_CURRENT_LIST_DIR}/AppStatusListener.h
    ${CMAKE_CURRENT_LIST_DIR}/NetStatusListener.cpp ${CMAKE_CURRENT_LIST_DIR}/NetStatusListener.h
    ${CMAKE_CURRENT_LIST_DIR}/TokenKeeper.cpp ${CMAKE_CURRENT_LIST_DIR}/TokenKeeper.h)
