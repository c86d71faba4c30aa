#include "RecognizerPlugin.h"

#include "Base/InstallSettings.h"
#include "IRecognizer.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>

namespace LS {

QString RecognizerPlugin::libraryPath()
{
    return InstallSettings::FrameworksDir() + QStringLiteral("/libLSRecognizerPlugin.so");
}

QString RecognizerPlugin::modelFolder()
{
    return InstallSettings::ResourcesDir() + QStringLiteral("/Assets/Recognizer/");
}

RecognizerPlugin::RecognizerPlugin() : m_library(new QLibrary(libraryPath()))
{
    if (!m_library->load()) {
        qCritical().noquote() << "[Plugin] Recognizer Module Missing!" << m_library->errorString();
        return;
    }
    m_create = reinterpret_cast<CreateFunction>(m_library->resolve("createRecognizer"));
    m_destroy = reinterpret_cast<DestroyFunction>(m_library->resolve("destroyRecognizer"));
}

RecognizerPlugin::~RecognizerPlugin()
{
    if (m_recognizer) {
        m_recognizer->uninit();
        // The deleter hands it back to the library, which must still be loaded.
        m_recognizer.reset();
    }
    if (m_library->isLoaded())
        m_library->unload();
    delete m_library;
}

RecognizerPointer RecognizerPlugin::createRecognizer()
{
    if (m_recognizer || !m_create || !m_destroy)
        return m_recognizer;
    if (Plugin::IRecognizer *made = m_create())
        m_recognizer = QSharedPointer<Plugin::IRecognizer>(made, m_destroy);
    const std::string folder = modelFolder().toLocal8Bit().toStdString();
    if (m_recognizer && m_recognizer->init(folder))
        return m_recognizer;
    // Without its model the recogniser still knows lines, arrows and open polylines. No model
    // ships, so its absence is the usual case and said once a run, however often boards load
    // the plug-in; a model that is there and fails is a fault.
    static bool toldNoModel = false;
    static bool toldFailure = false;
    if (m_recognizer && QDir(modelFolder()).isEmpty()) {
        if (!toldNoModel)
            qInfo().noquote() << "[Plugin] No shape model installed in" << modelFolder()
                              << "- lines, arrows and open polylines are recognised, closed shapes are not";
        toldNoModel = true;
    } else {
        if (!toldFailure)
            qCritical() << "[Plugin] Recognizer Module Initialization Failed!";
        toldFailure = true;
    }
    return m_recognizer;
}

} // namespace LS
