# The schedule's course holder.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CourseDataHolder.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseDataHolder.h)
