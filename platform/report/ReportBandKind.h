#pragma once
// The kinds of band of a report, in the roles a banded report gives them.
enum class TBandKind {
    Titulo,            // once, at the top of the first page
    CabecalhoPagina,   // at the top of every page
    CabecalhoColunas,  // before a section's rows, repeated on each new page
    CabecalhoGrupo,    // when a group's break value changes
    Detalhe,           // once per row
    RodapeGrupo,       // after a group's last row
    RodapeSecao,       // after a section's rows
    Resumo,            // once, after everything
    RodapePagina,      // at the bottom of every page
};
