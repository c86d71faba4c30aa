# The courseware cache: entries, cache tasks, unpacking and the pre-cache.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CourseCacheQueue.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseCacheQueue.h
    ${CMAKE_CURRENT_LIST_DIR}/CourseCacheTask.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseCacheTask.h
    ${CMAKE_CURRENT_LIST_DIR}/CourseCompressedCacheTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CourseCompressedCacheTask.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareCacheNecessaryInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareCacheNecessaryInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareCacheTaskFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareCacheTaskFactory.h
    ${CMAKE_CURRENT_LIST_DIR}/MainCoursewareCacheManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainCoursewareCacheManager.h
    ${CMAKE_CURRENT_LIST_DIR}/UncompressZipTask.cpp ${CMAKE_CURRENT_LIST_DIR}/UncompressZipTask.h)
target_link_libraries(ls_client_objects PUBLIC PkgConfig::MINIZIP)
