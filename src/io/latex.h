// SPDX-License-Identifier: MIT
// --format=latex: the working of one function as a LaTeX fragment that needs
// nothing past the kernel's tabular (no package): the echo line, the
// tabulation's columns side by side (a line break falls between two columns
// when the page is full), the prime-implicant chart with the chosen rows
// marked, and the result in math mode:
//
/*
   % f(a,b,c) = m(1,3,5,7) + d(0)
   \par\noindent$f(a,b,c) = m(1,3,5,7) + d(0)$\par\medskip
   \noindent Tabulation:\par\smallskip
   \noindent\begin{tabular}[t]{@{}llll@{}}
   \multicolumn{4}{@{}l@{}}{Column 1}\\
   \hline
   0 &  & \texttt{000} & $\surd$\\
   ...
   \end{tabular}\quad%
   ...
   \noindent\begin{tabular}{@{}cll|cccc@{}}
    & PI &  & 1 & 3 & 5 & 7\\
   \hline
    & 1 & $\overline{a}\,\overline{b}$ & $\times$ &  &  & \\
   $\ast$ & 2 & $c$ & $\times$ & $\times$ & $\times$ & $\times$\\
   \end{tabular}\par\medskip
   \noindent$f(a,b,c) = c$\par
*/
//
// Names in math mode: one letter as it is (a), letters then digits with the
// digits as a subscript (x1: x_{1}), letters only in \mathit (ab), any other
// name as escaped text in \mbox; a character past ASCII is written "?", so
// that pdflatex's default fonts have every glyph. A complemented variable is
// \overline{a} (two overlined one-letter literals apart by \,) or, with
// LatexComplement::kPrime, a'. A constant result is written 0 or 1.
//
// Cost: linear in the worksheet (io/worksheet.h); one line per table row.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "io/worksheet.h"

namespace qmsop {

// Writes the fragment of one function, ended by a blank line; a refused
// input writes its refusal only; context.resultOnly, the result only.
void WriteLatex(std::ostream& out, const Worksheet& sheet, const TypesetContext& context);

// `text` with LaTeX's special characters escaped for text mode (\_, \%,
// \textbackslash{}, ...) and each character past ASCII or control byte as "?".
std::string LatexText(std::string_view text);

// A variable or function name for math mode, as the head of this file says.
std::string LatexMathName(std::string_view name);

}  // namespace qmsop
