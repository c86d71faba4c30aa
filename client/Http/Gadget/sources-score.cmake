# The score and gift client and the score records.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScoreHttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreHttpHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreRecords.h)
