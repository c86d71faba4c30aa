# Video frame display, Qt Quick hosting and Lottie playback.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VideoFrameBuffer.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoFrameBuffer.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayOpenGLWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayOpenGLWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayOpenGLWidgetImpl.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayOpenGLWidgetImpl.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayGDIWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoDisplayGDIWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/QmlHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/QmlHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/QmlView.cpp ${CMAKE_CURRENT_LIST_DIR}/QmlView.h
    ${CMAKE_CURRENT_LIST_DIR}/QmlWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/QmlWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ILottie.h
    ${CMAKE_CURRENT_LIST_DIR}/LottieAnimation.cpp ${CMAKE_CURRENT_LIST_DIR}/LottieAnimation.h
    ${CMAKE_CURRENT_LIST_DIR}/BatchRenderer.cpp ${CMAKE_CURRENT_LIST_DIR}/BatchRenderer.h
    ${CMAKE_CURRENT_LIST_DIR}/LottieView.cpp ${CMAKE_CURRENT_LIST_DIR}/LottieView.h
    ${CMAKE_CURRENT_LIST_DIR}/SimpleLottieView.cpp ${CMAKE_CURRENT_LIST_DIR}/SimpleLottieView.h)
target_link_libraries(ls_client_objects PUBLIC
    PkgConfig::RLOTTIE ls::yuv Qt5::OpenGL Qt5::Quick Qt5::QuickWidgets Qt5::Qml)
# The animations the client's views play: loading mark, praise effect, playing indicator.
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Lottie/lottieanimations.qrc)
