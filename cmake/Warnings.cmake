# One place for the warning flags, so every target is held to the same bar.
function(talvo_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
