# The schedule pages' course lists with their tip panels, the code box, the
# upcoming-course pop-up, and their pictures.
set(_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_dir}/CourseDesktopWidget.cpp ${_dir}/CourseDesktopWidget.h
    ${_dir}/CourseDesktopWidgetBtm.cpp ${_dir}/CourseDesktopWidgetBtm.h
    ${_dir}/CourseDesktopWidgetUpper.cpp ${_dir}/CourseDesktopWidgetUpper.h
    ${_dir}/CourseListBaseWidget.cpp ${_dir}/CourseListBaseWidget.h
    ${_dir}/CourseListFutureWidget.cpp ${_dir}/CourseListFutureWidget.h
    ${_dir}/CourseListHistoryWidget.cpp ${_dir}/CourseListHistoryWidget.h
    ${_dir}/ScheduleEditBox.cpp ${_dir}/ScheduleEditBox.h
    ${_dir}/TipPanel.cpp ${_dir}/TipPanel.h)
target_sources(ls_client_rc PRIVATE ${_dir}/schedulepages.qrc)
unset(_dir)
