// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder per test, removed with everything in it afterwards, and the
// byte-exact file helpers that go with it. Standard C++ only, so headless tests
// use it too; with Qt in the build the QString forms are there as well.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#if defined(QT_CORE_LIB)
#include <QString>
#endif

namespace trqtest {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir &) = delete;
    TTempDir &operator=(const TTempDir &) = delete;

    const std::filesystem::path &Path() const { return FPath; }
    std::string File(const std::string &name) const { return (FPath / name).string(); }
#if defined(QT_CORE_LIB)
    QString Root() const { return QString::fromStdString(FPath.string()); }
    QString Path(const QString &name) const { return QString::fromStdString(File(name.toStdString())); }
#endif

private:
    std::filesystem::path FPath;
};

// Empty when the file cannot be read.
std::string ReadBytes(const std::string &path);
// Fails the running test when the file cannot be written whole.
void WriteBytes(const std::string &path, const std::string &bytes);
// Lines without their LF endings.
std::vector<std::string> SplitLines(const std::string &text);

#if defined(QT_CORE_LIB)
inline std::string ReadBytes(const QString &path) { return ReadBytes(path.toStdString()); }
inline void WriteBytes(const QString &path, const std::string &bytes) { WriteBytes(path.toStdString(), bytes); }
#endif

} // namespace trqtest
