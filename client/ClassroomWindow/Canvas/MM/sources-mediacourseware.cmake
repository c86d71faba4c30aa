# The courseware window of audio and video files, playing through the media adapter.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MMVideoPlayerQtAVView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MMVideoPlayerQtAVView.h)
