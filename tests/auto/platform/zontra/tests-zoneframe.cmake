# The real-time library's zone frame, room service, video, replay and peeker; the same zone frame
# joining through the room host; and the host's own cases (a join's bound grows in an instrumented
# build: "timing").
add_ls_test(tst_zontra
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zontra.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_zontraserved.cpp
    LIBS Zontra Qt5::Core
    LABELS threads timing)
