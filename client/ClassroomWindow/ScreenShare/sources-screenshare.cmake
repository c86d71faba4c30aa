# The screen-share windows: the sharer's selection layer, the receivers' view and the
# switch that lets the mouse through the layer.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScreenShareSelectWnd.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenShareSelectWnd.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenShareView.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenShareView.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenShareMac.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenShareMac.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screenshare.qrc)
# Whether a compositing manager shows the layer translucent.
target_link_libraries(ls_client_objects PUBLIC Qt5::X11Extras)
