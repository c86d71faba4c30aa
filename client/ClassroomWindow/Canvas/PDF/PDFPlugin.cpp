/*
 * Loads the PDF library on construction, resolves its two entry points and hands out readers that
 * go back through the library's own destroy function. load() does nothing while a library object
 * is kept, even one that failed to load; the function pointers then stay null and createReader()
 * returns null. unload() drops the pointers first, so no new reader can be made, and then waits
 * for the renders of closed windows.
 */
#include "PDFPlugin.h"

#include "Base/InstallSettings.h"
#include "ClassroomWindow/Canvas/PDF/PDFPageRenderer.h"
#include "IPDFReader.h"

#include <QDebug>
#include <QLibrary>
#include <QMessageBox>

namespace LS {
namespace {

void showMissingBox()
{
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"),
                                QStringLiteral("PDF Module Missing!"), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

PDFPlugin::MissingNotifier &missingNotifier()
{
    static PDFPlugin::MissingNotifier notifier = showMissingBox;
    return notifier;
}

} // namespace

QString PDFPlugin::libraryPath()
{
    return InstallSettings::FrameworksDir() + QStringLiteral("/libLSPDFPlugin.so");
}

void PDFPlugin::setMissingNotifier(const MissingNotifier &notifier)
{
    // An empty notifier restores the message box, so load() can call the stored one without
    // testing it.
    missingNotifier() = notifier ? notifier : MissingNotifier(showMissingBox);
}

PDFPlugin::PDFPlugin()
{
    load();
}

PDFPlugin::~PDFPlugin()
{
    unload();
}

void PDFPlugin::load()
{
    if (m_library)
        return;
    m_library = new QLibrary(libraryPath());
    if (!m_library->load()) {
        qCritical().noquote() << "[Plugin] PDF Module Missing!" << m_library->errorString();
        // Once a process: the failed library object stays, so nothing loads it again.
        static bool notified = false;
        if (!notified) {
            notified = true;
            missingNotifier()();
        }
        return;
    }
    m_create = reinterpret_cast<CreateFunction>(m_library->resolve("createPDFReader"));
    m_destroy = reinterpret_cast<DestroyFunction>(m_library->resolve("destroyPDFReader"));
    // With only one entry point found, the library stays loaded but createReader() refuses: a
    // reader that could not be destroyed must not be made.
    if (!m_create || !m_destroy)
        qCritical() << "[Plugin] PDF Module has no reader entry points";
}

void PDFPlugin::unload()
{
    if (!m_library)
        return;
    m_create = nullptr;
    m_destroy = nullptr;
    // Renders of closed windows still run the library's code, and free their readers with it.
    PDFPageRenderer::waitForClosed();
    if (m_library->isLoaded())
        m_library->unload();
    delete m_library;
    m_library = nullptr;
}

QSharedPointer<Plugin::IPDFReader> PDFPlugin::createReader()
{
    if (!m_create || !m_destroy)
        return {};
    Plugin::IPDFReader *reader = m_create();
    if (!reader)
        return {};
    // The deleter is a function inside the library, so the last shared copy must be gone before
    // the library is unloaded.
    return QSharedPointer<Plugin::IPDFReader>(reader, m_destroy);
}

} // namespace LS
