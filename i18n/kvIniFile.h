// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TkvIniFile: a text file of [sections] and name=value lines, read completely
// into memory when the object is made; every lookup is answered from memory.
// The translator reads each language file through it (read-only, all parse
// options on), so the parsing rules here are the syntax of the language files.
//
// Text is bytes, kept byte for byte. Section and entry names compare without
// regard to letter case, folding ASCII letters only.
//
// Read-only: the file is closed before the constructor returns and is never
// written. Read-write: the file is opened for reading and writing and stays
// open until destruction; Flush rewrites it from the start and cuts off what
// is left of a longer old content. (POSIX has no share modes, so other
// programs are not kept from writing the file meanwhile.)

#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QFile;

namespace kv {

// An input/output fault of the environment, e.g. "Cannot open file <path>".
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sections of one file in file order, each with its lines in file order.
class TSectionList {
public:
    struct Section {
        std::string Name;
        std::vector<std::string> Lines;
    };

    // Index of the section of that name (case-insensitive), or -1. The search
    // starts at LastFound and wraps around, so a run of lookups in one section
    // costs one comparison each; a hit becomes LastFound.
    int IndexOf(const std::string &name);

    std::vector<Section> Items;
    int LastFound = 0;
};

class TkvIniFile {
public:
    // A larger file is refused ("Cannot open file <path> (larger than 4 MiB)")
    // without being read: language files are a few KB, and reading a huge one
    // whole would stall the program and take memory without bound.
    static constexpr qint64 MaxFileSize = qint64(4) << 20;

    // All five parse options on: the form the translator uses.
    TkvIniFile(const QString &fileName, bool readOnly);
    // Read-only, all five parse options on, but reading stops at the end of
    // the first section of that name: lookups in it answer as for the whole
    // file, while the sections behind it are not loaded. For finding a
    // language's name without reading its whole file.
    struct OnlySection {
        std::string Name;
    };
    TkvIniFile(const QString &fileName, const OnlySection &only);
    TkvIniFile(const QString &fileName, bool readOnly, bool skipComments, bool requireEquals,
               bool trimAroundEquals, bool stripQuotes, bool trimTrailing);
    // Flushes (this class's Flush: a derived class's override is gone by then)
    // and closes the file. A failure there goes unreported: call Flush first.
    virtual ~TkvIniFile();

    TkvIniFile(const TkvIniFile &) = delete;
    TkvIniFile &operator=(const TkvIniFile &) = delete;

    // The value of the first line of that name in the section: everything after
    // its first "=". A missing section or entry gives def; an empty value gives
    // the empty text.
    virtual std::string ReadText(const std::string &section, const std::string &name,
                                 const std::string &def);
    // Sets name=value in the section, making the section if needed. An empty
    // name erases the section instead, or, with section and value empty too,
    // only flushes.
    virtual void WriteText(const std::string &section, const std::string &name,
                           const std::string &value);
    // A decimal number with optional sign, or hexadecimal after "$", "x", "X",
    // "0x" or "0X" (no sign); blanks before it are skipped. Anything else,
    // characters after the number, or a value outside the signed 32-bit range
    // gives def. Reads through ReadText.
    virtual int32_t ReadNumber(const std::string &section, const std::string &name, int32_t def);
    virtual void WriteNumber(const std::string &section, const std::string &name, int32_t value);
    // A number that is not 0 is true; words such as "true" give def.
    virtual bool ReadFlag(const std::string &section, const std::string &name, bool def);
    virtual void WriteFlag(const std::string &section, const std::string &name, bool value);
    // Appends the name of each line of the section (empty for a line without
    // "="); a missing section leaves target unchanged.
    virtual void ReadNames(const std::string &section, std::vector<std::string> &target);
    // Replaces target by all section names, in order.
    virtual void ReadSectionNames(std::vector<std::string> &target);
    // Puts name=value of each line of the section into target with SetValueOf.
    virtual void ReadPairs(const std::string &section, std::vector<std::string> &target);
    virtual void EraseSection(const std::string &section);
    // Removes the first line of that name.
    virtual void EraseEntry(const std::string &section, const std::string &name);
    // Appends the whole content as file lines: for each section with lines,
    // "[name]", its lines and an empty line.
    virtual void CopyAll(std::vector<std::string> &target);
    // Writes the content if it changed (read-write only). A file that cannot be
    // opened or written throws EInOutError "Unable to write to <path>" and
    // Modified stays set; the file may then hold part of the new content.
    virtual void Flush();

    const QString &FileName() const { return FileName_; }
    bool Modified() const { return Modified_; }
    bool ReadOnly() const { return ReadOnly_; }

protected:
    // The section's lines and the index of the entry's line in them, or -1.
    // No section: nullptr, unless create appends an empty one.
    std::vector<std::string> *FindEntry(const std::string &section, const std::string &name,
                                        bool create, int &index);

private:
    TkvIniFile(const QString &fileName, bool readOnly, bool skipComments, bool requireEquals,
               bool trimAroundEquals, bool stripQuotes, bool trimTrailing, std::string onlySection);
    void Load();
    void ProcessLine(std::string line);
    void RemoveDuplicateSections();
    bool FlushContent();

    QString FileName_;
    std::unique_ptr<QFile> File_;
    bool Modified_ = false;
    TSectionList Sections_;
    bool ReadOnly_;
    bool SkipComments_, RequireEquals_, TrimAroundEquals_, StripQuotes_, TrimTrailing_;
    int Current_ = -1; // section that receives the lines being loaded
    std::string OnlySection_; // loading stops behind the first section of this name
    bool Done_ = false;       // ... and it has ended
};

} // namespace kv
