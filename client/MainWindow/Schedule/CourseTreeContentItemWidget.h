#pragma once

#include "MainWindow/Schedule/Data/CourseDataMap.h"

#include <QFrame>

namespace LS {

class CourseInfoBoxWidget;
class CourseInfoObject;
class FlowLayout;

// The cards of one day in a course tree, flowing in rows. When a card leaves it
// shrinks to the rows that remain, and it tells the tree when its last card went.
class CourseTreeContentItemWidget : public QFrame
{
    Q_OBJECT
public:
    CourseTreeContentItemWidget(const CourseDayCourses &courses,
                                int courseKind,
                                QWidget *parent = nullptr);

    void createNewInfoBox(const QSharedPointer<const CourseInfoObject> &course, int courseKind);
    int boxCount() const { return m_boxCount; }
    QList<CourseInfoBoxWidget *> boxes() const;

    QSize sizeHint() const override;

signals:
    void destroy();
    void deleteBox();

public slots:
    void slotInfoBoxDeleted(LS::CourseInfoBoxWidget *box);

private:
    FlowLayout *m_layout = nullptr;
    int m_boxCount = 0;
};

} // namespace LS
