/*
 * Shows a centred picture with an optional line of text and an optional button beneath it, chosen
 * by panel type. setPanelType looks up the text id and picture path and hands them to SetText and
 * SetIcon, which can also be called on their own. A click on the button is only passed on as a
 * signal, so the owner decides what follows.
 */
#include "TipPanel.h"

#include "Common/MovieLabel.h"

#include "Base/Locale.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

// Both pointers refer to string literals, so a copy stays valid for the whole run.
struct PanelLook
{
    const char *textId; // null: no text
    const char *icon;   // null: no picture
};

// Blank, or a value outside the enum, yields two nulls and so an empty panel. With no default
// case, a compiler that checks enum switches can report a type added without a look.
PanelLook lookOf(TipPanel::PanelType type)
{
    switch (type) {
    case TipPanel::Loading:
        return {"IDS_GETTING_COURSE_LIST", ":/Image/Content/schedule/loading.gif"};
    case TipPanel::NoClass:
        return {nullptr, ":/Image/Content/schedule/image_no_class.png"};
    case TipPanel::NoHistory:
        return {"IDS_NO_HISTORY_COURSE_TIP", ":/Image/Content/schedule/image_no_history.png"};
    case TipPanel::NoResult:
        return {"IDS_NO_SEARCH_RESULT", ":/Image/Content/schedule/image_no_result.png"};
    case TipPanel::NetError:
        return {"IDS_NET_EXCEPTION", ":/Image/Content/schedule/image_no_network.png"};
    case TipPanel::Searching:
        return {nullptr, ":/Image/Content/schedule/image_searching.png"};
    case TipPanel::Blank:
        break;
    }
    return {nullptr, nullptr};
}

} // namespace

TipPanel::TipPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TipPanel"));

    m_icon = new MovieLabel(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("TipPanelText"));
    m_text->hide();
    m_try =
        new QPushButton(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_TRY")), this);
    m_try->setObjectName(QStringLiteral("TipPanel_try"));
    m_try->setFlat(true);
    m_try->setCursor(Qt::PointingHandCursor);
    m_try->hide();
    connect(m_try, &QPushButton::clicked, this, &TipPanel::signal_tryClicked);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_text);
    row->addWidget(m_try);
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(25);
    layout->addLayout(row);
    layout->addStretch();
}

void TipPanel::setPanelType(PanelType type)
{
    m_type = type;
    const PanelLook look = lookOf(type);
    SetText(look.textId ? Locale::GetInstance()->GetStringFromID(QLatin1String(look.textId))
                        : QString());
    SetIcon(look.icon ? QString::fromLatin1(look.icon) : QString());
    m_try->setVisible(type == NoClass);
}

void TipPanel::SetIcon(const QString &path)
{
    // The label lets go of the old movie before it is deleted.
    m_icon->clear();
    delete m_movie;
    m_movie = nullptr;
    if (path.contains(QLatin1String("gif"))) {
        m_movie = new QMovie(path, QByteArray(), this);
        m_icon->setScaledContents(false);
        m_icon->setMovie(m_movie);
        // The reader supplies the frame size, because the label shows the movie unscaled.
        m_icon->setFixedSize(QImageReader(path).size());
        // A label already on screen gets no show event to start the new movie.
        if (m_icon->isVisible())
            m_icon->startMovie();
        return;
    }
    // The pictures are drawn at twice the size they are shown.
    const QPixmap pixmap(path);
    m_icon->setScaledContents(true);
    m_icon->setPixmap(pixmap);
    // A picture 301 px wide gives 150.5, rounded to 151. An empty path gives a null pixmap and a 0
    // by 0 label.
    m_icon->setFixedSize(qRound(pixmap.width() / 2.0), qRound(pixmap.height() / 2.0));
}

void TipPanel::SetText(const QString &text)
{
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

// Independent of the panel type: setPanelType shows or hides the button but keeps this state.
void TipPanel::SetTryDisabled(bool disabled)
{
    m_try->setDisabled(disabled);
}

} // namespace LS
