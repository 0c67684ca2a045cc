// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unHint.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace game {

namespace {

// The board as one small number per cell: 0 empty, otherwise the cube's
// colour as an index into the board's own list of colours. Runs compare
// these, so a colour outside the palette works like any other.
using TIds = std::array<std::uint8_t, CellCount>;

TIds Compact(const TBoard &board)
{
    TIds ids{};
    std::vector<TColor> colours;
    for (int i = 0; i < CellCount; ++i) {
        const TCell &c = board.Cells[i];
        if (!c.Occupied)
            continue;
        auto it = std::find(colours.begin(), colours.end(), c.Color);
        if (it == colours.end())
            it = colours.insert(it, c.Color);
        ids[i] = static_cast<std::uint8_t>(it - colours.begin() + 1); // at most 216 colours
    }
    return ids;
}

// Calls mark(cell) for every cell of a run of 3 or more along the line.
template <class F>
void ForEachRunCell(const TIds &ids, const TBoardLine &line, F mark)
{
    int start = 0;
    while (start < line.length) {
        const std::uint8_t s = ids[line.cells[start]];
        int end = start + 1;
        if (s != 0)
            while (end < line.length && ids[line.cells[end]] == s)
                ++end;
        if (s != 0 && end - start >= 3)
            for (int i = start; i < end; ++i)
                mark(line.cells[i]);
        start = end;
    }
}

// The lines through each cell, at most one per axis.
struct TLinesThrough {
    std::array<std::array<std::int16_t, 13>, CellCount> lines{};
    std::array<std::uint8_t, CellCount> count{};
};

const TLinesThrough &LinesThrough()
{
    static const TLinesThrough table = [] {
        TLinesThrough t;
        const std::vector<TBoardLine> &lines = BoardLines();
        for (std::size_t l = 0; l < lines.size(); ++l)
            for (int i = 0; i < lines[l].length; ++i) {
                const int cell = lines[l].cells[i];
                t.lines[cell][t.count[cell]++] = static_cast<std::int16_t>(l);
            }
        return t;
    }();
    return table;
}

// Counts what the first wave removes after each move, from the marks of the
// board before the move: a move changes two cells, so only the lines through
// them can change their marks. Each cell counts the lines that mark it; a
// move takes away the old marks of its lines and adds their new ones.
class TMoveCounter {
public:
    explicit TMoveCounter(const TIds &ids) : FIds(ids)
    {
        const std::vector<TBoardLine> &lines = BoardLines();
        FLineMarks.resize(lines.size());
        FLineStamp.assign(lines.size(), 0);
        for (std::size_t l = 0; l < lines.size(); ++l)
            ForEachRunCell(FIds, lines[l], [&](int cell) {
                FLineMarks[l].cells[FLineMarks[l].count++] = static_cast<std::uint8_t>(cell);
                if (FMarks[cell]++ == 0)
                    FMarked.push_back(cell);
            });
    }

    const TIds &Ids() const { return FIds; }

    // The count; with marked given, also the cells the wave removes.
    int Removed(int from, int to, std::vector<int> *marked = nullptr)
    {
        ++FStamp;
        const std::uint8_t colour = FIds[from];
        FIds[from] = 0;
        FIds[to] = colour;
        std::array<std::int16_t, 26> affected;
        int n = 0;
        const TLinesThrough &through = LinesThrough();
        for (int cell : {from, to})
            for (int i = 0; i < through.count[cell]; ++i) {
                const std::int16_t l = through.lines[cell][i];
                if (FLineStamp[l] != FStamp) {
                    FLineStamp[l] = FStamp;
                    affected[n++] = l;
                }
            }
        int lost = 0;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < FLineMarks[affected[i]].count; ++k)
                lost += --FMarks[FLineMarks[affected[i]].cells[k]] == 0 ? 1 : 0;
        int gained = 0;
        const std::vector<TBoardLine> &lines = BoardLines();
        for (int i = 0; i < n; ++i)
            ForEachRunCell(FIds, lines[affected[i]], [&](int cell) {
                if (FCellStamp[cell] != FStamp) {
                    FCellStamp[cell] = FStamp;
                    if (FMarks[cell] == 0) {
                        ++gained;
                        if (marked)
                            marked->push_back(cell);
                    }
                }
            });
        if (marked)
            for (int cell : FMarked)
                if (FMarks[cell] > 0)
                    marked->push_back(cell);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < FLineMarks[affected[i]].count; ++k)
                ++FMarks[FLineMarks[affected[i]].cells[k]];
        FIds[to] = 0;
        FIds[from] = colour;
        return static_cast<int>(FMarked.size()) - lost + gained;
    }

private:
    struct TMarks {
        std::array<std::uint8_t, BoardSize> cells{};
        int count = 0;
    };
    TIds FIds;
    std::vector<TMarks> FLineMarks;
    std::array<std::uint8_t, CellCount> FMarks{}; // lines marking each cell
    std::vector<int> FMarked;                     // cells with a mark
    std::vector<int> FLineStamp;
    std::array<int, CellCount> FCellStamp{};
    int FStamp = 0;
};

int Index(const TCellRef &c) { return TBoard::Index(c.X, c.Y, c.Z); }

// Calls visit(from, to) for every legal move, in EvaluateMoves' order.
template <class F>
void ForEachMove(const TBoard &board, F visit)
{
    for (int sx = 1; sx <= BoardSize; ++sx)
        for (int sz = 1; sz <= BoardSize; ++sz) {
            const int h = ColumnHeight(board, sx, sz);
            if (h == 0)
                continue;
            const TCellRef from{sx, h, sz};
            for (int tx = 1; tx <= BoardSize; ++tx)
                for (int tz = 1; tz <= BoardSize; ++tz) {
                    if (board(tx, BoardSize, tz).Occupied)
                        continue; // the arrow is red: the drop is refused
                    int lowest = 1;
                    while (board(tx, lowest, tz).Occupied)
                        ++lowest;
                    visit(from, TCellRef{tx, lowest, tz});
                }
        }
}

// Cubes left when a Next has ended whose first wave removes marked from ids
// (a wave that removes something, so that the turn drops nothing): each wave
// is removed, everything falls as far as it goes, and the next wave is looked
// for. Only a cube that fell into its cell can start a new run (every cube
// of the runs before is gone), so each later wave scans only the lines through
// the cells where a cube landed. One object plays many turns: its stamps go on
// counting from turn to turn.
class TTurnPlayer {
public:
    int Left(TIds ids, std::vector<int> &marked);

private:
    std::vector<int> FLineStamp = std::vector<int>(BoardLines().size(), 0);
    std::array<int, CellCount> FCellStamp{};
    std::vector<int> FLanded;
    int FWave = 0;
};

int TTurnPlayer::Left(TIds ids, std::vector<int> &marked)
{
    const std::vector<TBoardLine> &lines = BoardLines();
    const TLinesThrough &through = LinesThrough();
    while (!marked.empty()) {
        const int wave = ++FWave;
        for (int cell : marked)
            ids[cell] = 0;
        FLanded.clear();
        for (int x = 1; x <= BoardSize; ++x)
            for (int z = 1; z <= BoardSize; ++z) {
                int to = 1;
                for (int y = 1; y <= BoardSize; ++y) {
                    const std::uint8_t id = ids[TBoard::Index(x, y, z)];
                    if (id == 0)
                        continue;
                    if (to != y) {
                        ids[TBoard::Index(x, y, z)] = 0;
                        ids[TBoard::Index(x, to, z)] = id;
                        FLanded.push_back(TBoard::Index(x, to, z));
                    }
                    ++to;
                }
            }
        marked.clear();
        for (int cell : FLanded)
            for (int i = 0; i < through.count[cell]; ++i) {
                const std::int16_t l = through.lines[cell][i];
                if (FLineStamp[l] == wave)
                    continue;
                FLineStamp[l] = wave;
                ForEachRunCell(ids, lines[l], [&](int c) {
                    if (FCellStamp[c] != wave) {
                        FCellStamp[c] = wave;
                        marked.push_back(c);
                    }
                });
            }
    }
    return static_cast<int>(std::count_if(ids.begin(), ids.end(), [](std::uint8_t id) { return id != 0; }));
}

std::vector<TMoveValue> Evaluate(const TBoard &board, TMoveCounter &counter)
{
    std::vector<TMoveValue> moves;
    ForEachMove(board, [&](const TCellRef &from, const TCellRef &to) {
        moves.push_back({from, to, counter.Removed(Index(from), Index(to))});
    });
    return moves;
}

} // namespace

std::vector<TMoveValue> EvaluateMoves(const TBoard &board)
{
    TMoveCounter counter(Compact(board));
    return Evaluate(board, counter);
}

std::optional<THint> FindHint(const TBoard &board)
{
    TMoveCounter counter(Compact(board));
    const std::vector<TMoveValue> moves = Evaluate(board, counter);
    int most = 0;
    for (const TMoveValue &m : moves)
        most = std::max(most, m.removed);
    if (most == 0)
        return std::nullopt;
    std::optional<THint> best;
    std::vector<int> marked;
    TTurnPlayer player;
    for (const TMoveValue &m : moves) {
        if (m.removed != most)
            continue;
        marked.clear();
        counter.Removed(Index(m.from), Index(m.to), &marked);
        TIds after = counter.Ids();
        after[Index(m.to)] = after[Index(m.from)];
        after[Index(m.from)] = 0;
        const int left = player.Left(after, marked);
        if (!best || left < best->left)
            best = THint{m.from, m.to, m.removed, left};
    }
    return best;
}

THintAnswer AskHint(TGame &game)
{
    TGameHost &host = game.Host();
    if (game.Paused() || game.MoveDone || game.NextRunning() || host.ScrollTimer().Enabled() ||
        host.DeleteTimer().Enabled())
        return {};
    game.HintUsed = true;
    const std::optional<THint> hint = FindHint(game.Board);
    return hint ? THintAnswer{THintStatus::Move, *hint} : THintAnswer{THintStatus::NoRemoval, {}};
}

} // namespace game
