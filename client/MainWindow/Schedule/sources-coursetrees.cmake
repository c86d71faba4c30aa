# Course cards (upcoming and past), the day-grouped course trees with their keyword
# filter, the paged trees of the history and its search, and their pictures.
set(_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_dir}/CourseInfoBoxBottom.cpp ${_dir}/CourseInfoBoxBottom.h
    ${_dir}/CourseInfoBoxFactory.cpp ${_dir}/CourseInfoBoxFactory.h
    ${_dir}/CourseInfoBoxUpper.cpp ${_dir}/CourseInfoBoxUpper.h
    ${_dir}/CourseInfoBoxUpperMask.cpp ${_dir}/CourseInfoBoxUpperMask.h
    ${_dir}/CourseInfoBoxWidget.cpp ${_dir}/CourseInfoBoxWidget.h
    ${_dir}/CourseInfoHistorBoxUpperMask.cpp ${_dir}/CourseInfoHistorBoxUpperMask.h
    ${_dir}/CourseInfoHistoryBoxBottom.cpp ${_dir}/CourseInfoHistoryBoxBottom.h
    ${_dir}/CourseInfoHistoryBoxUpper.cpp ${_dir}/CourseInfoHistoryBoxUpper.h
    ${_dir}/CourseInfoHistoryBoxWidget.cpp ${_dir}/CourseInfoHistoryBoxWidget.h
    ${_dir}/CoursePagedTreeWidget.cpp ${_dir}/CoursePagedTreeWidget.h
    ${_dir}/CoursePagedTreeWithFilter.cpp ${_dir}/CoursePagedTreeWithFilter.h
    ${_dir}/CourseTreeContentItemWidget.cpp ${_dir}/CourseTreeContentItemWidget.h
    ${_dir}/CourseTreeLoadingItemWidget.cpp ${_dir}/CourseTreeLoadingItemWidget.h
    ${_dir}/CourseTreeTopLevelItemWidget.cpp ${_dir}/CourseTreeTopLevelItemWidget.h
    ${_dir}/CourseTreeWidget.cpp ${_dir}/CourseTreeWidget.h
    ${_dir}/CourseTreeWithFilter.cpp ${_dir}/CourseTreeWithFilter.h)
target_sources(ls_client_rc PRIVATE ${_dir}/coursetrees.qrc)
unset(_dir)
