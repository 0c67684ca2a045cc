// SPDX-License-Identifier: GPL-3.0-or-later
// The versions that storage_kill_driver commits, one after another: version n
// of settings.ini and of a saved game, written by the storage layer itself.
// Each version has its own length, so a file cut short or mixed from two
// versions matches none of them.
#pragma once

#include "game/unSimHost.h"
#include "storage/unSaveGame.h"
#include "storage/unSettings.h"

#include <string>

inline storage::TSettings SettingsVersion(int n)
{
    storage::TSettings s;
    s.Language = std::string(1, 'v').append(std::to_string(n)); // (append: g++ 12 warns falsely on "v" + to_string)
    s.WindowWidth = 600 + n % 97;
    s.WindowLeft = n;
    for (int i = 0; i < storage::TopCount; ++i) {
        storage::rec &entry = s.Top[static_cast<std::size_t>(i)];
        entry.name = std::string(static_cast<std::size_t>((n * 7 + i) % 40), static_cast<char>('a' + i));
        entry.level = 1 + (n + i) % 30;
        entry.score = n * 100 + i;
    }
    return s;
}

inline void WriteGameVersion(int n, const std::string &path)
{
    game::TSimHost host;
    game::TGame game(host);
    game.Seed(static_cast<std::uint32_t>(n)); // the saved number and draws, the same in both processes
    game.Turns = n;
    game.Score = n * 13;
    for (int i = 0; i < game::CellCount; ++i) {
        game.Board.Cells[static_cast<std::size_t>(i)].Color = static_cast<game::TColor>((n * 977 + i * 31) % 100000);
        game.Board.Cells[static_cast<std::size_t>(i)].Occupied = (n + i) % 3 == 0;
    }
    storage::SaveGameFile(game, path);
}

// The version a file holds; 0 for none.
inline int SettingsVersionOf(const std::string &path)
{
    const std::string language = storage::ReadSettings(path).Language;
    return language.starts_with('v') ? std::stoi(language.substr(1)) : 0;
}

inline int GameVersionOf(const std::string &path)
{
    return storage::TProfileFile(path).ReadInteger("Total", "Turns", 0);
}
