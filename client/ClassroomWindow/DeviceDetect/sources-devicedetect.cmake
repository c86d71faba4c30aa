# The device-detection page.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DeviceDetectView.cpp ${CMAKE_CURRENT_LIST_DIR}/DeviceDetectView.h)
