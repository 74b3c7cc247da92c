#pragma once
// What the tax authority's answers say of this terminal's clock. An answer
// dates itself (its dhRecbto, with an offset), and that moment may be wrong:
// a server's clock or zone table off (an offset of +14:00, or -02:00 where
// no state has had it since daylight saving ended), a moment a day off, an
// answer dated 1969. A cashier told to move a right clock by it would have
// every later document refused, so a moment judges this terminal's clock
// only when it can be so:
//  - it reads, with an offset some Brazilian state has at that moment (its
//    rule with the daylight-saving seasons of the time);
//  - it is less than a day from this terminal's clock;
//  - and it is confirmed, either by the authority's refusal of this
//    terminal's own document for its time in the same answer, the same way
//    (703: emitted after the authority received it, a clock ahead; 704:
//    emitted too long before, a clock behind), or by the answer read before
//    it, that passed the two checks above with the same difference within
//    two minutes (the seconds an answer takes and the rounding of its
//    moment) and was read at most ten minutes before on this terminal's
//    clock. Every answer read is judged (authorisations, status and
//    queries as well as refusals), so the one before is the last the
//    authority gave, never one of hours before with right ones between
//    (a balanced authority with one node's clock off answers so).
// A moment within the five minutes the authority admits says nothing of the
// clock. One off by more that is not confirmed is told as dated oddly, and
// nothing is to be changed by it; when the authority refused the document
// for its time, its own reason is told instead and says enough.
#include <functional>
#include <optional>
#include <string>

#include "platform/DateTime.h"

class TRelogioAutoridade {
public:
    // How an answer's moment judges this terminal's clock.
    struct TJulgamento {
        enum TTipo {
            Nada,        // says nothing of the clock (within the minutes admitted, or none to read)
            Confirmado,  // the clock is off by `minutos`
            Estranho     // the answer is dated oddly: `momento`, as it says it ("" when it does not read)
        };
        TTipo tipo = Nada;
        int minutos = 0;  // the authority's clock ahead of this terminal's (behind when negative)
        std::string momento;
    };

    // How far the authority admits a document's emission time off its clock.
    static constexpr double MinutosAdmitidos = 5;
    // How much two answers' differences may part and still agree.
    static constexpr double MinutosDeConcordancia = 2;
    // How long an answer read stays the one that may confirm the next.
    static constexpr double MinutosDeMemoria = 10;

    // This terminal's clock now, in UTC, as the documents it builds are
    // dated: the machine's clock unless the program sets another.
    std::function<TDateTime()> Agora;

    TRelogioAutoridade();

    // The answer's moment `dhRecbto` as written ("" when it says none), with
    // this terminal's clock `agoraUTC` when it was read and the answer's
    // status `cStat`; the answer is remembered as the one before the next.
    TJulgamento Julgar(const std::string& dhRecbto, TDateTime agoraUTC, int cStat);

private:
    // The last answer whose moment passed the offset and the day: its
    // difference, in minutes, and this terminal's clock when it was read.
    struct TAnterior {
        double diferenca;
        TDateTime lida;
    };
    std::optional<TAnterior> anterior_;
};
