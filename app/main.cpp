#include "analysis/analysis_sequence.hpp"
#include "app/input_parameters.hpp"
#include "fileio/error_report.hpp"
#include "numerics/float_environment.hpp"
#include "fileio/text_file.hpp"

// mphi: moment-curvature response of a reinforced-concrete rectangular section under a
// constant axial load, from zero curvature to first yield. Reads "input_2.txt" in the
// working directory, writes "output.txt" and "mom_curv.txt"; takes no arguments.
int main() {
    mphi::init_float_environment();

    mphi::text_file& input = mphi::open_text_file("input_2.txt");
    mphi::text_file& output = mphi::open_text_file("output.txt");
    mphi::text_file& mom_curv = mphi::open_text_file("mom_curv.txt");

    const mphi::input_values values = mphi::read_input_values(input);
    mphi::model_setup setup = mphi::set_up_model(values, input);
    mphi::run_analysis_sequence(setup.axial_load, setup.model, setup.tables, output, mom_curv);

    mphi::end_run(0);
}
