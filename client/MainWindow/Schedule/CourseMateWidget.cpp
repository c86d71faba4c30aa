#include "CourseMateWidget.h"

#include "Common/CommonTitleBar.h"

#include "Base/Locale.h"

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace LS {
namespace {

// Guarded: the instance is a child of its main window and may go with it.
QPointer<CourseMateWidget> g_instance;

} // namespace

CourseMateWidget::CourseMateWidget(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CourseMateWidget"));
    SetMaskEnabled(false);
    setFixedSize(730, 550);
    SetDisplayBtns(CloseBtn);
    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CHOICE_MAIN_MATE")));
    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addStretch();
    hide();
}

CourseMateWidget *CourseMateWidget::CreateInstance(QWidget *parent)
{
    if (!g_instance)
        g_instance = new CourseMateWidget(parent);
    return g_instance;
}

CourseMateWidget *CourseMateWidget::GetInstance()
{
    return g_instance;
}

void CourseMateWidget::DestroyInstance()
{
    delete g_instance.data();
    g_instance.clear();
}

void CourseMateWidget::Refresh()
{
    // The drive page is not embedded yet: there is no folder to list again.
}

void CourseMateWidget::closeEvent(QCloseEvent *event)
{
    m_ownerId.clear();
    MaskLayerDlg::closeEvent(event);
}

} // namespace LS
