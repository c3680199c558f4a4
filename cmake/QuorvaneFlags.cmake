# Floating-point results must be reproducible to the last bit: the DSP is specified
# step by step in single or double precision, so the compiler may not fuse or
# reassociate. Never add -ffast-math or -march=native here.
add_library(quorvane_fp_flags INTERFACE)
target_compile_options(quorvane_fp_flags INTERFACE -ffp-contract=off -fno-fast-math)

add_library(quorvane_warnings INTERFACE)
target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
