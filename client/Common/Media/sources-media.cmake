# The media adapter: the one place that plays audio and video (through Qt Multimedia and its
# GStreamer back end) and turns their pictures into images for the outputs.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MediaPlayer.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaPlayer.h
    ${CMAKE_CURRENT_LIST_DIR}/QtMediaPlayer.cpp ${CMAKE_CURRENT_LIST_DIR}/QtMediaPlayer.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaBackend.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaBackend.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaVideoSurface.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaVideoSurface.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaFrameSink.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaFrameSink.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaVideoItem.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaVideoItem.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaVideoWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaVideoWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/SoundEffect.cpp ${CMAKE_CURRENT_LIST_DIR}/SoundEffect.h)
target_link_libraries(ls_client_objects PRIVATE Qt5::Multimedia)
