# The answer card: the teacher's, student's and staff's role objects, the service proxy
# and the room notices, the setting, answering, result and statistics windows with their
# shared parts, and their pictures.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AnswerCard.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerCard.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerCardTeacher.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerCardTeacher.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerCardAdmin.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerCardAdmin.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerCardStudent.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerCardStudent.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerHttpProxy.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerHttpProxy.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSyncHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerSyncHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerOptionSettingWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerOptionSettingWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerSettingWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerSettingWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerOptionChoiceWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerOptionChoiceWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerNavChoiceWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerNavChoiceWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerChoiceWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerChoiceWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerResultWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/AnswerResultWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsContentWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsContentWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsSummary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsSummary.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsChartView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsChartView.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerStatisticsTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerCardBaseWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerCardBaseWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerAnimationStacked.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerAnimationStacked.h
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerOptionBtn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerOptionBtn.h
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerOptionWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerOptionWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerNavWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Common/AnswerNavWidget.h)
target_link_libraries(ls_client_objects PRIVATE Qt5::Charts)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/answercard.qrc)
