/*
 * Maps a record type to the store calls and constants that belong to it, so that template code is
 * written once for sprites and palettes. The choice is made at compile time:
 * RecordTraits<SpriteRecord>::Get ends in GetSprite. The wrappers keep no state and hand the
 * store's int results back unchanged, which leaves judging a failure to the caller.
 */
#pragma once
// The store's operations for sprites and palettes under one set of names, so that the
// document and its changes treat both kinds alike.

#include <cstring>
#include <string>

#include "model/velmora_data.h"
#include "ui/document/project_document.h"

// Declared without a body, so a record type that has no specialization below fails to compile.
template <typename Record>
struct RecordTraits;

template <>
struct RecordTraits<SpriteRecord> {
    static constexpr RecordKind kKind = RecordKind::Sprite;
    // Tells WholeName which kind of record the row belongs to; palettes use 1.
    static constexpr int kNameKind = 0;
    static int Count(const Velmora_Data& s) { return s.GetSpriteCount(); }
    static int Get(const Velmora_Data& s, int i, SpriteRecord* r) { return s.GetSprite(i, r); }
    static int Reserve(Velmora_Data& s, const std::size_t* lengths, std::size_t count) {
        return s.ReserveSprites(lengths, count);
    }
    static int Add(Velmora_Data& s, SpriteRecord* r, const char* n) { return s.AddSprite(r, n); }
    static int Delete(Velmora_Data& s, int i, int n) { return s.DeleteSprites(i, n); }
    static int Move(Velmora_Data& s, int f, int t) { return s.MoveSprite(f, t); }
    static int Set(Velmora_Data& s, int i, const SpriteRecord* r, const char* n) {
        return s.SetSprite(i, r, n);
    }
    // The fields a replacement takes (SetSprite's).
    static bool SameFields(const SpriteRecord& a, const SpriteRecord& b) {
        // ReplaceRecord::changesNothing rests on this list. A field that SetSprite takes but that
        // is absent here would let a merged edit of it count as no change and drop out of the
        // history.
        return a.group == b.group && a.image == b.image && a.axisX == b.axisX &&
               a.axisY == b.axisY && a.palGroup == b.palGroup && a.palNumber == b.palNumber &&
               a.removeFirst == b.removeFirst && a.removeLast == b.removeLast;
    }
};

template <>
struct RecordTraits<PaletteRecord> {
    static constexpr RecordKind kKind = RecordKind::Palette;
    static constexpr int kNameKind = 1;
    static int Count(const Velmora_Data& s) { return s.GetPaletteCount(); }
    static int Get(const Velmora_Data& s, int i, PaletteRecord* r) { return s.GetPalette(i, r); }
    static int Reserve(Velmora_Data& s, const std::size_t* lengths, std::size_t count) {
        return s.ReservePalettes(lengths, count);
    }
    static int Add(Velmora_Data& s, PaletteRecord* r, const char* n) { return s.AddPalette(r, n); }
    static int Delete(Velmora_Data& s, int i, int n) { return s.DeletePalettes(i, n); }
    static int Move(Velmora_Data& s, int f, int t) { return s.MovePalette(f, t); }
    static int Set(Velmora_Data& s, int i, const PaletteRecord* r, const char* n) {
        return s.SetPalette(i, r, n);
    }
    static bool SameFields(const PaletteRecord& a, const PaletteRecord& b) {
        // Two palettes with the same group, number and firstColor but lastColor 15 and 31 differ,
        // so that edit stays in the history.
        return a.group == b.group && a.number == b.number && a.firstColor == b.firstColor &&
               a.lastColor == b.lastColor;
    }
};
