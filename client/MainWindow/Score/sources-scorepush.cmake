# The receiver of score push notices.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScoreNotifier.cpp ${CMAKE_CURRENT_LIST_DIR}/ScoreNotifier.h)
