/*
 * Rewrites SQL one scanner piece at a time: a code colon followed by an identifier start becomes
 * "?" and records the name, while every other piece, literals and comments included, is copied
 * unchanged.
 */
#include "platform/db/SqlParamParser.h"

#include "platform/db/SqlScanner.h"

TSqlParamParser::TSqlParamParser(std::string_view sql) {
    sql_.reserve(sql.size());
    TSqlScanner scanner(sql);
    TSqlScanner::TPiece piece;
    while (scanner.Next(piece)) {
        size_t nameBegin = piece.Begin + 1;
        bool isParam = piece.Kind == TSqlScanner::TKind::Code && sql[piece.Begin] == ':' &&
                       nameBegin < sql.size() && TSqlScanner::IsIdentifierStart(sql[nameBegin]);
        if (!isParam) {
            sql_.append(sql.substr(piece.Begin, piece.End - piece.Begin));
            continue;
        }
        size_t nameEnd = nameBegin;
        while (nameEnd < sql.size() && TSqlScanner::IsIdentifierChar(sql[nameEnd])) ++nameEnd;
        markers_.emplace_back(sql.substr(nameBegin, nameEnd - nameBegin));
        sql_ += '?';
        // Moves the scanner past the name so its characters are not copied as code.
        scanner.Skip(nameEnd);
    }
}
