/*
 * Holds the program's settings in one object made on first use. The constructor reads the per-user
 * store and then the optional branding file beside the program, and only saveSettings writes the
 * store back. Capture folders fall back to defaults under Documents, or the Movies or Pictures
 * location, which are created as they are worked out. usablePhotoDir and usableVideoDir recheck
 * them on each call.
 */
#include "globalsettings.h"

#include "magnification.h"
#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

const QString videoFileSuffix = QStringLiteral(".avi");

namespace {

std::unique_ptr<GlobalSettings> &singleton()
{
    // Function-local, so it exists whenever instance() runs; the object lives until static
    // destruction at process end.
    static std::unique_ptr<GlobalSettings> settings;
    return settings;
}

QString storeOrganisation()
{
    return QCoreApplication::applicationName();
}

const char *const storeApplication = "Settings";

// Creates the folder under Documents, or under the fallback location when
// there is no Documents folder, and returns its path.
QString defaultFolder(QStandardPaths::StandardLocation fallback, const QString &name)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(fallback);
    QDir().mkpath(base);
    // The name carries its own leading slash, so plain concatenation yields base/name.
    const QString folder = base + name;
    QDir().mkpath(folder);
    return folder;
}

// A stored folder that is empty would put the captures at the top of the disk.
QString storedFolder(const QSettings &store, const QString &key, const QString &fallback)
{
    const QString folder = store.value(key, fallback).toString();
    return folder.isEmpty() ? fallback : folder;
}

QString usableFolder(const QString &chosen, const QString &fallback)
{
    if (!chosen.isEmpty() && QDir().mkpath(chosen))
        return chosen;
    // The fallback path is returned even if it could not be made.
    QDir().mkpath(fallback);
    return fallback;
}

// A stored value that no photo can carry loads as one that does not convert.
float storedMagnification(const QSettings &store)
{
    bool ok = false;
    // An absent key, text that is not a number, or a value isCarriedByPhotos rejects all load as
    // 0.0.
    const float value =
        store.value(QStringLiteral("SystemMagnification"), QStringLiteral("0.0")).toFloat(&ok);
    return ok && isCarriedByPhotos(value) ? value : 0.0f;
}

} // namespace

void setApplicationNames()
{
    // One name serves as organisation, domain and application, so the per-user store and the
    // AppConfigLocation folder both derive from it.
    const QString name = QStringLiteral("ZezozarOvaz");
    QCoreApplication::setOrganizationName(name);
    QCoreApplication::setOrganizationDomain(name);
    QCoreApplication::setApplicationName(name);
}

GlobalSettings *GlobalSettings::instance()
{
    std::unique_ptr<GlobalSettings> &settings = singleton();
    // Created on the first call, whose constructor then reads the store and makes folders.
    if (!settings)
        settings.reset(new GlobalSettings);
    return settings.get();
}

GlobalSettings::GlobalSettings()
    : videoSize(-1, -1)
    , stillSize(-1, -1)
{
    const QString cfg = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(cfg);
    penStyleFile = cfg + QStringLiteral("PenStyle.dat");

    loadUserSettings();
    // These defaults are set after the user settings and before the branding file, which can
    // replace them.
    splashFile = QStringLiteral("splash.png");
    iconFile = QStringLiteral("mainicon.png");
    loadBranding();
}

GlobalSettings::~GlobalSettings() = default;

void GlobalSettings::loadUserSettings()
{
    QSettings store(storeOrganisation(), storeApplication);

    defaultVideoDir = defaultFolder(QStandardPaths::MoviesLocation, QStringLiteral("/Vevovad_Video"));
    videoDir = storedFolder(store, QStringLiteral("Directorys/Video"), defaultVideoDir);

    defaultPhotoDir = defaultFolder(QStandardPaths::PicturesLocation, QStringLiteral("/Vevovad_Photo"));
    photoDir = storedFolder(store, QStringLiteral("Directorys/Photo"), defaultPhotoDir);

    systemMagnification = storedMagnification(store);
    showCrossing = store.value(QStringLiteral("ShowCrossing"), true).toBool();
    language = store.value(QStringLiteral("Language"), QStringLiteral("en_US")).toString();
    videoSize = store.value(QStringLiteral("VideoSize"), QSize(320, 240)).toSize();
    stillSize = store.value(QStringLiteral("StillSize"), QSize(0, 0)).toSize();
    showDateTimeString = store.value(QStringLiteral("ShowDateTimeString"), false).toBool();
    lastDeviceType = store.value(QStringLiteral("LastDeviceType"), 0).toInt();
}

void GlobalSettings::loadBranding()
{
    const QSettings branding(programFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Without an Appname key the whole branding file is ignored and every branding text keeps its
    // default.
    if (!branding.contains(QStringLiteral("settings/Appname")))
        return;

    copyright = branding.value(QStringLiteral("settings/Copyright")).toString();
    const QString second = branding.value(QStringLiteral("settings/Copyright2")).toString();
    if (!second.isEmpty())
        copyright += QLatin1Char(',') + second;

    appName = branding.value(QStringLiteral("settings/Appname")).toString();
    // With Appname present, a missing Splash or Icon key leaves the name empty rather than the
    // default.
    splashFile = branding.value(QStringLiteral("settings/Splash")).toString();
    iconFile = branding.value(QStringLiteral("settings/Icon")).toString();
    version = branding.value(QStringLiteral("settings/Version")).toString();
}

void GlobalSettings::saveSettings()
{
    QSettings store(storeOrganisation(), storeApplication);
    // QSettings writes these out at the latest when store leaves scope; the default folders are
    // never stored.
    store.setValue(QStringLiteral("Directorys/Video"), videoDir);
    store.setValue(QStringLiteral("Directorys/Photo"), photoDir);
    store.setValue(QStringLiteral("SystemMagnification"), systemMagnification);
    store.setValue(QStringLiteral("ShowCrossing"), showCrossing);
    store.setValue(QStringLiteral("Language"), language);
    store.setValue(QStringLiteral("VideoSize"), videoSize);
    store.setValue(QStringLiteral("StillSize"), stillSize);
    store.setValue(QStringLiteral("ShowDateTimeString"), showDateTimeString);
    store.setValue(QStringLiteral("LastDeviceType"), lastDeviceType);
}

void GlobalSettings::setPhotoDir(const QString &dir)
{
    // An empty choice is ignored and the previous folder stays.
    if (!dir.isEmpty())
        photoDir = dir;
}

void GlobalSettings::setVideoDir(const QString &dir)
{
    if (!dir.isEmpty())
        videoDir = dir;
}

QString GlobalSettings::usablePhotoDir() const
{
    return usableFolder(photoDir, defaultPhotoDir);
}

QString GlobalSettings::usableVideoDir() const
{
    return usableFolder(videoDir, defaultVideoDir);
}

void GlobalSettings::setSystemMagnification(float magnification)
{
    systemMagnification = magnification;
    // Emitted on every call, even when the value is unchanged.
    emit MagnificationChanged(magnification);
}

QString GlobalSettings::productName() const
{
    return appName.isEmpty() ? QStringLiteral("Vevovad Rede") : appName;
}
