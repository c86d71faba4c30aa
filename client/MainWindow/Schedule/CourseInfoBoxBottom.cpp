/*
 * Shows the main courseware of a course and lets its look depend on who is watching. fillContent
 * compares the signed-in account with the host's, setMate then picks one of four states from that
 * view and the path, and setCWIcon finishes by choosing the icon. The icon and the corner mark
 * share one place in the row, so at most one of them is in the layout at a time. A click on the
 * mark plays a short animation that brings in a second mark, which is placed by hand outside the
 * layout.
 */
#include "CourseInfoBoxBottom.h"

#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include "Common/RoundCornerMark.h"

#include "Base/LocaleText.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>

namespace LS {
namespace {

const int kMarkSide = 8;
const int kIconSide = 18;
const int kFileNameWidth = 166;
const int kMarkAniMs = 500;
const QColor kSecondMarkColor(183, 215, 168);

// The names returned here become the icon label's object name, by which a style sheet can pick the
// picture. An empty string means that the type has no icon, and setCWIcon relies on that to put
// the mark back.
QString iconNameOf(CoursewareType type)
{
    switch (type) {
    case CW_PDF:
        return QStringLiteral("CourseInfoBoxPDFIcon");
    case CW_WORD:
        return QStringLiteral("CourseInfoBoxWordIcon");
    case CW_PPT:
        return QStringLiteral("CourseInfoBoxPPTIcon");
    case CW_AUDIO:
        return QStringLiteral("CourseInfoBoxAudioIcon");
    case CW_VIDEO:
        return QStringLiteral("CourseInfoBoxVideoIcon");
    default:
        return QString();
    }
}

} // namespace

CourseInfoBoxBottom::CourseInfoBoxBottom(QWidget *parent)
    : QFrame(parent)
    , m_cwBtn(new QPushButton(this))
    , m_midBtn(new QPushButton(this))
    , m_cornerMark(new RoundCornerMark(-1, -1, this))
{
    setObjectName(QStringLiteral("CourseInfoBox_btm"));
    setFixedSize(270, 46);
    m_cwBtn->setObjectName(QStringLiteral("CourseInfoBox_btm_cwBtn"));
    m_cwBtn->setFlat(true);
    m_cwBtn->setCursor(Qt::PointingHandCursor);
    m_midBtn->setObjectName(QStringLiteral("CourseInfoBox_btm_mid"));
    m_cornerMark->setFixedSize(kMarkSide, kMarkSide);
    connect(m_cornerMark, &RoundCornerMark::clicked, this,
            [this] { onCornerMarkClicked(m_cornerMark); });

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addSpacing(16);
    // This is the shared place: setCWIcon replaces the mark here with the icon and back again, so
    // the spacing around it stays the same.
    m_row->addWidget(m_cornerMark);
    m_row->addSpacing(5);
    m_row->addWidget(m_cwBtn);
    m_row->addSpacing(8);
    m_row->addWidget(m_midBtn, 0, Qt::AlignVCenter);
    m_row->addStretch();
    m_row->setAlignment(Qt::AlignVCenter);
}

void CourseInfoBoxBottom::fillContent(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    const CourseInfo &info = course->info();
    const UserConfig *user = UserConfig::Get();
    // Without a user configuration nobody counts as the host, and the card falls back to the
    // student view with its button disabled.
    const bool host = user && user->GetAccount() == info.host_phone;
    setMate(info.mate.net_path, host ? HostView : StudentView);
}

// Any view other than HostView is treated as a student's. The role setters decide whether the mark
// is visible, and the icon comes last because it may take the mark out of the row.
void CourseInfoBoxBottom::setMate(const QString &netPath, int view)
{
    if (view == HostView) {
        if (netPath.isEmpty())
            setTeacherRoleNoMate();
        else
            setTeacherRoleHasMate(netPath);
    } else {
        if (netPath.isEmpty())
            setStudentRoleNoMate();
        else
            setStudentRoleHasMate(netPath);
    }
    setCWIcon(GetCoursewareTypeBySuffix(QFileInfo(netPath).suffix()));
}

// Of the four states this alone shows the mark, as the invitation to add courseware.
void CourseInfoBoxBottom::setTeacherRoleNoMate()
{
    m_midBtn->show();
    m_midBtn->setEnabled(true);
    m_cwBtn->setEnabled(true);
    m_cwBtn->setText(text("IDS_ADD_CW"));
    m_cornerMark->show();
}

void CourseInfoBoxBottom::setTeacherRoleHasMate(const QString &netPath)
{
    m_midBtn->show();
    m_midBtn->setEnabled(true);
    m_cwBtn->setEnabled(true);
    m_cwBtn->setText(elidedFileName(netPath));
    m_cornerMark->hide();
}

// The disabled button emits no clicks, so a student cannot open the courseware chooser from here.
void CourseInfoBoxBottom::setStudentRoleNoMate()
{
    m_midBtn->hide();
    m_cwBtn->setEnabled(false);
    m_cwBtn->setText(text("IDS_NO_CW"));
    m_cornerMark->hide();
}

void CourseInfoBoxBottom::setStudentRoleHasMate(const QString &netPath)
{
    m_midBtn->hide();
    m_cwBtn->setEnabled(false);
    m_cwBtn->setText(elidedFileName(netPath));
    m_cornerMark->hide();
}

// The folder part is dropped and a long name is cut in the middle, so that its beginning and its
// extension both stay readable within 166 pixels.
QString CourseInfoBoxBottom::elidedFileName(const QString &netPath) const
{
    return fontMetrics().elidedText(QFileInfo(netPath).fileName(), Qt::ElideMiddle, kFileNameWidth);
}

void CourseInfoBoxBottom::setCWIcon(CoursewareType type)
{
    const QString name = iconNameOf(type);
    if (name.isEmpty()) {
        // replaceWidget returns the layout item of the widget taken out, and the caller must
        // delete that item. The widget itself remains a child of this frame, so it is hidden
        // separately and can be used again.
        if (m_cwIcon && m_row->indexOf(m_cwIcon) >= 0)
            delete m_row->replaceWidget(m_cwIcon, m_cornerMark);
        if (m_cwIcon)
            m_cwIcon->hide();
        return;
    }
    if (!m_cwIcon) {
        m_cwIcon = new QLabel(this);
        m_cwIcon->setFixedSize(kIconSide, kIconSide);
    }
    // A style sheet rule that selects by object name takes effect on a polished widget only after
    // a new polish. An unchanged name skips that work.
    if (m_cwIcon->objectName() != name) {
        m_cwIcon->setObjectName(name);
        m_cwIcon->style()->unpolish(m_cwIcon);
        m_cwIcon->style()->polish(m_cwIcon);
    }
    if (m_row->indexOf(m_cornerMark) >= 0)
        delete m_row->replaceWidget(m_cornerMark, m_cwIcon);
    m_cwIcon->show();
}

// Moves the mark to the left edge and back within 500 ms, then slides a second mark in beside it.
// Both animations delete themselves when they stop, and as children of this frame they also go if
// it is destroyed first.
void CourseInfoBoxBottom::onCornerMarkClicked(RoundCornerMark *mark)
{
    if (!mark)
        return;
    // One play per mark: it answers no further clicks.
    disconnect(mark, &RoundCornerMark::clicked, this, nullptr);
    const QPoint start = mark->pos();
    auto *bounce = new QPropertyAnimation(mark, "pos", this);
    bounce->setDuration(kMarkAniMs);
    bounce->setEasingCurve(QEasingCurve::OutBack);
    bounce->setStartValue(start);
    // The halfway key counts eased progress, not time. OutBack rises fast at first, so the mark
    // reaches the edge well before 250 ms.
    bounce->setKeyValueAt(0.5, QPoint(0, start.y()));
    bounce->setEndValue(start);
    connect(bounce, &QPropertyAnimation::finished, this, [this, mark] {
        mark->setCursor(Qt::ArrowCursor);
        // The second mark is made once per frame, even if this method is called again with another
        // mark.
        if (m_secondMark)
            return;
        m_secondMark = new RoundCornerMark(-1, -1, this);
        m_secondMark->setColor(kSecondMarkColor);
        m_secondMark->setFixedSize(mark->size());
        const int w = m_secondMark->width();
        const int y = mark->y();
        // It starts one width left of the frame, where it is clipped from view, and so enters from
        // the edge.
        m_secondMark->move(-w, y);
        m_secondMark->show();
        connect(m_secondMark, &RoundCornerMark::clicked, this, [this] {
            m_secondMark->startColorAni(m_secondMark->pos(),
                                        QPoint(-m_secondMark->width(), m_secondMark->y()));
        });
        auto *slide = new QPropertyAnimation(m_secondMark, "pos", this);
        slide->setDuration(kMarkAniMs);
        slide->setEasingCurve(QEasingCurve::OutBounce);
        slide->setStartValue(QPoint(-w, y));
        // With the first mark at x 16 and both 8 wide, the second rests at 16 - 8 - 3 = 5, leaving
        // a gap of 3 pixels.
        slide->setEndValue(QPoint(mark->x() - w - 3, y));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
    bounce->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace LS
