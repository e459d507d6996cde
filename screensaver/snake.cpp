#include "snake.h"

#include <algorithm>

namespace kresk {

namespace {

// Enough draws to find a free place whenever one exists; a tiny window may have none.
constexpr int kMostAppleDraws = 1000;

}  // namespace

Snake::Snake(const IntFile& phrases, RandomSource& random) : phrases(phrases), random(random) {}

void Snake::SetArea(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
}

void Snake::Start(bool scattered, int64_t now)
{
    letters.clear();
    PhraseIndex = 1;
    LastBiteTime = now;
    DeltaX = -kStepSize;
    DeltaY = -kStepSize;
    HeadX = kStartX;
    HeadY = kStartY;
    Scattered = scattered;
    NewTelefon();
    NewTelo(1);
}

void Snake::Step(int64_t now)
{
    if (now - LastBiteTime > kDriftSeconds) {
        Poisk();
    } else {
        Dreif();
    }
    HeadX += DeltaX;
    HeadY += DeltaY;
    DvigTela(HeadX, HeadY, BodyLength());
    Ukuskreska(now);
}

void Snake::DvigTela(int NewX, int NewY, int Dlina)
{
    Dlina = std::clamp(Dlina, 0, BodyLength());
    if (Dlina == 0) {
        return;
    }
    for (int b = Dlina - 1; b >= 1; --b) {
        letters[b].x = letters[b - 1].x;
        letters[b].y = letters[b - 1].y;
    }
    letters[0].x = NewX;
    letters[0].y = NewY;
    for (int b = 0; b < Dlina; ++b) {
        letters[b].visible = true;
    }
}

void Snake::NewTelo(int NomerStroki)
{
    if (NomerStroki > phrases.KolvoStrok() || NomerStroki < 1) {
        NomerStroki = NewKresk();
    }
    const std::u32string text = phrases.IString(static_cast<int16_t>(NomerStroki));
    // Removed letters vanish at once; new ones wait hidden at the template's place.
    letters.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        letters[i].ch = text[i];
    }
}

int Snake::NewKresk()
{
    letters.clear();
    PhraseIndex = 1;
    return 1;
}

void Snake::NewTelefon()
{
    for (int draw = 0; draw < kMostAppleDraws; ++draw) {
        const double r1 = random.Next();
        const double r2 = random.Next();
        AppleX = static_cast<int>((width * 0.6 * r1 + width * 0.2) / kStepSize) * kStepSize;
        AppleY = static_cast<int>((height * 0.6 * r2 + height * 0.2) / kStepSize) * kStepSize;
        const bool onBody = std::any_of(letters.begin(), letters.end(), [&](const Letter& l) {
            return l.x == AppleX && l.y == AppleY;
        });
        if (!onBody) {
            return;
        }
    }
}

bool Snake::Ukuskreska(int64_t now)
{
    const int x = letters.empty() ? HeadX : letters[0].x;
    const int y = letters.empty() ? HeadY : letters[0].y;
    const bool caught = AppleX <= x && x <= AppleX + kStepSize && AppleY <= y &&
                        y <= AppleY + kStepSize;
    if (!caught) {
        return false;
    }
    LastBiteTime = now;
    PhraseIndex = NextPhraseIndex(PhraseIndex, Scattered, random);
    NewTelo(PhraseIndex);
    NewTelefon();
    return true;
}

void Snake::Poisk()
{
    if (HeadX < AppleX) {
        DeltaX = kStepSize;
    } else if (HeadX > AppleX) {
        DeltaX = -kStepSize;
    }
    if (HeadY > AppleY) {
        DeltaY = -kStepSize;
    } else if (HeadY < AppleY) {
        DeltaY = kStepSize;
    }
}

bool Snake::Chance()
{
    return random.Next() * 100 > 99;
}

void Snake::Dreif()
{
    constexpr int s = kStepSize;
    if (HeadX + DeltaX > width - 2 * s) {
        DeltaX = -DeltaX;
    }
    if (HeadY + DeltaY > height - 2 * s) {
        DeltaY = -DeltaY;
    }
    if (HeadX + DeltaX < s) {
        DeltaX = -DeltaX;
    }
    if (HeadY + DeltaY < s) {
        DeltaY = -DeltaY;
    }
    // Every chance event draws its number, wherever the head is.
    const bool insideX = 5 * s < HeadX && HeadX < width - 5 * s;
    const bool insideY = 5 * s < HeadY && HeadY < height - 5 * s;
    if (Chance() && insideX && DeltaX != 0) {
        DeltaX = 0;
    }
    if (Chance() && insideX && DeltaX == 0) {
        DeltaX = s;
    }
    if (Chance() && insideX && DeltaX == 0) {
        DeltaX = -s;
    }
    if (Chance() && insideY && DeltaY != 0) {
        DeltaY = 0;
    }
    if (Chance() && insideY && DeltaY == 0) {
        DeltaY = s;
    }
    if (Chance() && insideY && DeltaY == 0) {
        DeltaY = -s;
    }
    if (DeltaX == 0 && DeltaY == 0) {
        DeltaY = -s;
    }
}

}  // namespace kresk
