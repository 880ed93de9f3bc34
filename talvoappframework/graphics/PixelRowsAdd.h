// The additive rows of PixelRows over an operation set V, apart from the
// rest of the vector loops because the widest set builds these too.
// Included inside a namespace that names V, once per width: no include
// guard.

// The channel factors of the tinted kinds in each pixel's 16-bit lanes.
inline typename V::T AddFactorLanes(const AddFactors& f)
{
    return V::Lanes(static_cast<uint16_t>(f.mBlue), static_cast<uint16_t>(f.mGreen), static_cast<uint16_t>(f.mRed),
                    0);
}

// What Kind adds to each colour channel of the source words sv, their
// alpha bytes 0; factors from AddFactorLanes.
template <AddKind Kind>
typename V::T AddedWords(typename V::T sv, typename V::T factors)
{
    using T = typename V::T;
    const T colourWords = V::Set32(0x00FFFFFF);
    if constexpr (Kind == AddKind::Plain) {
        return V::And(sv, colourWords);
    } else {
        // The alpha lanes' products are cleared after packing.
        const auto added = [&](T x) {
            if constexpr (Kind == AddKind::SourceAlpha) {
                return V::Srli16(V::Mullo16(x, V::SpreadAlpha(x)), 8);
            } else if constexpr (Kind == AddKind::Tinted) {
                return V::Srli16(V::Mullo16(x, factors), 8);
            } else {
                // c × s fits 16 bits; red and green keep it whole for one
                // rounding, blue loses its low byte first, as its formula
                // rounds twice.
                return V::Mulhi16(V::And(V::Mullo16(x, factors), V::Lanes(0xFF00, 0xFFFF, 0xFFFF, 0)),
                                  V::SpreadAlpha(x));
            }
        };
        const T zero = V::Zero();
        return V::And(V::Packus16(added(V::Unpacklo8(sv, zero)), added(V::Unpackhi8(sv, zero))), colourWords);
    }
}

// room (at least n) is how many words from d on (against Step) and from s
// on may be read and written back unchanged: a run's last group reaches
// past its end when it has the room instead of going one word at a time.
template <int Step, AddKind Kind, bool OpaqueAlpha>
int AddRowVector(uint32_t* d, const uint32_t* s, int n, int room, const AddFactors& f)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T alphaMask = V::Set32(static_cast<int>(0xFF000000u));
    const T colourWords = V::Set32(0x00FFFFFF);
    const T factors = AddFactorLanes(f);
    constexpr bool kUsesAlpha = Kind == AddKind::SourceAlpha || Kind == AddKind::TintedSourceAlpha;
    const auto group = [&](int i, auto partialTag) {
        constexpr bool kPartial = decltype(partialTag)::value;
        T sv = V::Load(s + i);
        uint32_t* out = Step > 0 ? d + i : d - i - (kGroup - 1);
        // Words that add nothing leave the destination as it is.
        if constexpr (!OpaqueAlpha) {
            if (V::AllZero(V::And(sv, kUsesAlpha ? alphaMask : colourWords)))
                return;
        }
        if constexpr (Step < 0)
            sv = V::Reverse(sv);
        const T dv = V::Load(out);
        T result = V::AddsU8(dv, AddedWords<Kind>(sv, factors));
        if constexpr (OpaqueAlpha)
            result = V::Or(result, alphaMask);
        if constexpr (kPartial) {
            T keep = V::CmpGt32(V::Set32(n - i), V::LaneIndex());
            if constexpr (Step < 0)
                keep = V::Reverse(keep);
            result = V::Or(V::And(keep, result), V::AndNot(keep, dv));
        }
        V::Store(out, result);
    };
    int i = 0;
    for (; i + kGroup <= n; i += kGroup)
        group(i, std::false_type{});
    if (i < n && i + kGroup <= room) {
        group(i, std::true_type{});
        i = n;
    }
    return i;
}

// The surface's additive row without its runs: a word with colour is
// added, alpha set to 0xFF; one without is left as it is, which is what
// the run walk does with the runs its table describes.
template <int Step, AddKind Kind>
int AddColouredVector(uint32_t* d, const uint32_t* s, int n, const AddFactors& f)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T alphaMask = V::Set32(static_cast<int>(0xFF000000u));
    const T colourWords = V::Set32(0x00FFFFFF);
    const T factors = AddFactorLanes(f);
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        T sv = V::Load(s + i);
        T none = V::CmpEq32(V::And(sv, colourWords), zero);
        if (V::AllOnes(none))
            continue;
        if constexpr (Step < 0) {
            sv = V::Reverse(sv);
            none = V::Reverse(none);
        }
        uint32_t* out = Step > 0 ? d + i : d - i - (kGroup - 1);
        const T dv = V::Load(out);
        const T result = V::Or(V::AddsU8(dv, AddedWords<Kind>(sv, factors)), alphaMask);
        V::Store(out, V::Or(V::And(none, dv), V::AndNot(none, result)));
    }
    return i;
}
