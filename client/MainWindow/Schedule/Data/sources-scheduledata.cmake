# The schedule's data: the upcoming courses and their pushes, the incomplete
# courses, the paged history and its search, and the course pictures.
set(_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_dir}/CourseDataHolder.cpp ${_dir}/CourseDataHolder.h
    ${_dir}/CourseDataMap.h
    ${_dir}/CourseDownloadManager.cpp ${_dir}/CourseDownloadManager.h
    ${_dir}/CourseDownloadTag.cpp ${_dir}/CourseDownloadTag.h
    ${_dir}/CourseNotifier.cpp ${_dir}/CourseNotifier.h
    ${_dir}/CoursePagedDataFilter.cpp ${_dir}/CoursePagedDataFilter.h
    ${_dir}/CoursePagedDataHolder.cpp ${_dir}/CoursePagedDataHolder.h
    ${_dir}/IncompleteCourseCollector.cpp ${_dir}/IncompleteCourseCollector.h
    ${_dir}/SortableDateString.cpp ${_dir}/SortableDateString.h)
unset(_dir)
