// SPDX-License-Identifier: MIT
// A consumer of the installed library: minimises one function through the
// value call and one through the door, and prints what they returned.
#include <qmsop/api/minimize.h>
#include <qmsop/run/run.h>

#include <iostream>
#include <sstream>

int main()
{
    qmsop::RunOptions options;
    options.cover = qmsop::CoverMode::kExact;
    const qmsop::MinimizeResult result =
        qmsop::Minimize({{"a", "b", "c"}, {1, 3, 5, 7}, {0}}, options);
    if (!result.accepted || result.outputs.size() != 1) {
        return 1;
    }
    const qmsop::MinimizeOutput& output = result.outputs[0];
    std::cout << output.result << '\n';
    for (const qmsop::MinimizeProduct& product : output.products) {
        std::cout << product.pattern << ' ' << product.text << '\n';
    }
    std::cout << output.certificate->text << '\n';
    std::istringstream in("f(a,b) = m(1,2)\n");
    options.resultOnly = true;
    return qmsop::Run(in, std::cout, options) == qmsop::RunStatus::kAccepted ? 0 : 1;
}
