#pragma once

#include "CourseListBaseWidget.h"

namespace LS {

struct FetchCourseInfoResponse;

// The past courses: the paged history tree, the paged search over it, and the
// replay of a course looked up by its id.
class CourseListHistoryWidget : public CourseListBaseWidget
{
    Q_OBJECT
public:
    explicit CourseListHistoryWidget(QWidget *parent = nullptr);

public slots:
    void refreshImpl() override;
    void filter(const QString &keyword) override;
    void procEditRequest(const QString &text) override;
    void createFilterTree() override;
    void createIntactTree() override;
    void setNoClassTipPanel() override;

    void slotJoinHistoryCourseReply(QSharedPointer<LS::FetchCourseInfoResponse> resp);
    void slotJoinHistoryCourseNetError(int code, QString msg);

private:
    CourseHttpHelper *m_replayHttp = nullptr;
};

} // namespace LS
