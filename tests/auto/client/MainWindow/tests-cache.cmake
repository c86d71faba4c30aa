# The courseware cache: unpacking, entries and cache tasks, the pre-cache and the
# in-class lookup, against the local service.
add_ls_test(tst_uncompresszip
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/Cache/tst_uncompresszip.cpp
            ${CMAKE_CURRENT_LIST_DIR}/Cache/ZipFixture.h
    LIBS ls_client_shared
    LABELS threads)
if(TARGET ls_testservice)
    add_ls_test(tst_coursewarecache
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/Cache/tst_coursewarecache.cpp
                ${CMAKE_CURRENT_LIST_DIR}/Cache/ZipFixture.h
        LIBS ls_client_shared ls_testservice
        LABELS threads
        TIMEOUT 120)
endif()
