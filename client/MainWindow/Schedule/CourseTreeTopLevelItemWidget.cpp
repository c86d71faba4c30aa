/*
 * Builds the header row of a day from a yyyy-MM-dd string. The constructor places the dot and the
 * label, then setHeadDisplay fills both in; being static, it works on whatever label and dot it is
 * given. "Today" comes from TimeCalibrator for the wording and the dot alike.
 */
#include "CourseTreeTopLevelItemWidget.h"

#include "Common/RoundCornerMark.h"
#include "Common/TimeCalibrator.h"

#include "Base/LocaleText.h"

#include <QDate>
#include <QLabel>

namespace LS {
namespace {

const QColor kTodayColor(48, 217, 149);
const QColor kOtherDayColor(198, 202, 207);

// With today at 2021-03-28, the 27th, 28th and 29th get the words for yesterday, today and
// tomorrow, and other days get month and day. The localised words are part of the format string,
// so they must hold no letters that QDate reads as fields, such as d or M.
QString dayText(const QDate &date)
{
    const QDate today = TimeCalibrator::currentDateTime().date();
    if (date == today.addDays(-1))
        return text("IDS_YESTERDAY");
    if (date == today)
        return text("IDS_TODAY");
    if (date == today.addDays(1))
        return text("IDS_TOMORROW");
    return date.toString(QStringLiteral("MM") + text("IDS_MONTH") + QStringLiteral("dd") +
                         text("IDS_DAY"));
}

} // namespace

CourseTreeTopLevelItemWidget::CourseTreeTopLevelItemWidget(const QString &date,
                                                           int courseKind,
                                                           QWidget *parent)
    : QFrame(parent), m_dot(new RoundCornerMark(-1, -1, this)), m_headline(new QLabel(this))
{
    setObjectName(QStringLiteral("CourseTreeTopLevelItem"));
    setFixedHeight(40);
    m_dot->setFixedSize(10, 10);
    m_dot->move(30, 22);
    m_headline->setObjectName(QStringLiteral("CourseTreeTopLevelItem_headline"));
    m_headline->move(52, 17);
    setHeadDisplay(date, courseKind, m_headline, m_dot);
}

void CourseTreeTopLevelItemWidget::setHeadDisplay(const QString &date,
                                                  int courseKind,
                                                  QLabel *headline,
                                                  RoundCornerMark *dot)
{
    // A string in another form gives an invalid date: the day text is then empty, the raw string
    // still shows and the dot is gray.
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    headline->setText(dayText(day) + QStringLiteral("  ") + date);
    // Sized with the style sheet's font, not the default one.
    headline->ensurePolished();
    headline->adjustSize();
    const bool today = courseKind == 1 && day == TimeCalibrator::currentDateTime().date();
    if (today) {
        dot->setColor(kTodayColor);
        // The dot is the context object, so the connection ends with it. For the dot placed by the
        // constructor the two points are (30, 22) and (0, 22).
        QObject::connect(dot, &RoundCornerMark::clicked, dot,
                         [dot] { dot->startColorAni(dot->pos(), QPoint(0, dot->y())); });
        return;
    }
    dot->setColor(kOtherDayColor);
    dot->setCursor(Qt::ArrowCursor);
}

} // namespace LS
