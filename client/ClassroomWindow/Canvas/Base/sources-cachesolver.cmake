# The in-class courseware cache lookup of each courseware window.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareCacheSolver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareCacheSolver.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareInfo.h)
