/*
 * Loads a module by joining the folder (ModuleDirectory() when dir is empty) with the file name
 * and calling the named entry function once. The result is cached per full path, so a later call
 * for that path neither loads nor warns again, and a failure is cached as null too.
 */
#include "platform/ModuleLoader.h"

#include "platform/ProgramDir.h"

#include <QDir>
#include <QHash>
#include <QLibrary>

namespace platform
{

const void* LoadModule(const QString& dir, const char* file, const char* entry)
{
    static QHash<QString, const void*> loaded;
    const QString path = QDir(dir.isEmpty() ? ModuleDirectory() : dir).filePath(file);
    const auto known = loaded.constFind(path);
    if (known != loaded.constEnd())
        return *known;
    // Never deleted, so the library object outlives every caller.
    auto* library = new QLibrary(path);
    using Entry = const void* (*)();
    const void* module = nullptr;
    if (const auto function = reinterpret_cast<Entry>(library->resolve(entry)))
        module = function();
    if (module == nullptr)
        qWarning("no module %s (%s)", file, qPrintable(library->errorString()));
    loaded.insert(path, module);
    return module;
}

} // namespace platform
