#pragma once
// The times of the NFC-e rows as instants, so that a judgement of time on a
// row (the cancellation's time limit, how far this terminal's clock is from
// the authority's) gives the same answer on every terminal, whatever zone
// each one is set to: the document's emission time with the offset its
// dhEmi carries, and this terminal's clock as the documents it builds are
// dated. What the cashier reads is shown in the issuer's state time, as the
// documents show it. (The minutes in which the authority may still register a row go by
// the database server's clock instead, which every terminal shares.)
#include <string>

#include "platform/DateTime.h"

// The emission instant, in UTC, of a document dated `dEmi` (the wall time of
// the issuer's state `uf`, as its dhEmi holds it with the state's offset).
TDateTime EmissaoUTC(const std::string& uf, TDateTime dEmi);

// This terminal's clock now, in UTC, as the documents it builds are dated
// (TModeloNFCe::Agora of the issuer's state of the settings row).
TDateTime AgoraUTC();

// The instant `utc` as the wall time of the issuer's state of the settings
// row.
TDateTime HoraDoEmitente(TDateTime utc);
