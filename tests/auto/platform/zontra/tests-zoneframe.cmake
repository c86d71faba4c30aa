# The real-time library's zone frame, room service, video, replay and peeker.
add_ls_test(tst_zontra SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zontra.cpp LIBS Zontra Qt5::Core
    LABELS threads)
