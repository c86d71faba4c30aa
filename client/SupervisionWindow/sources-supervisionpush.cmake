# The supervision pages: the running classes cut into pages, fed by the service and by
# the push notices of classes starting and finishing.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionPageManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionPageManager.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionFilteredData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionFilteredData.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionCourseManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionCourseManager.h
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionScalingSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionScalingSupport.h)
