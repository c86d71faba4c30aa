# The real-time bridge against the zone frame, the rotating stage and its editor, on the
# room fixture.
add_ls_test(tst_zoneframewrapper SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zoneframewrapper.cpp
    LIBS ls_roomfixture LABELS threads timing)
