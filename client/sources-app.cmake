# The application object and its style, shared by the program and its tests.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CustomQApplication.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomQApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomProxyStyle.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomProxyStyle.h)
target_link_libraries(ls_client_objects PUBLIC Qt5::Qml Qt5::QuickWidgets)
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DeviceAuthorityChecker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceAuthorityChecker.h)
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DiskSpaceManager.cpp ${CMAKE_CURRENT_LIST_DIR}/DiskSpaceManager.h)
# The process-wide services: set up after the application object, taken down after its loop.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GlobalSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/GlobalSetup.h)
