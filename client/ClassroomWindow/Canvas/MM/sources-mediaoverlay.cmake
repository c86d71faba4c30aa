# The media toolbar and the overlay laid over audio, video and class replays, with their pictures.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MMToolbarSlider.cpp ${CMAKE_CURRENT_LIST_DIR}/MMToolbarSlider.h
    ${CMAKE_CURRENT_LIST_DIR}/MMToolbarView.cpp ${CMAKE_CURRENT_LIST_DIR}/MMToolbarView.h
    ${CMAKE_CURRENT_LIST_DIR}/MMMaskLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/MMMaskLayer.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mm.qrc)
