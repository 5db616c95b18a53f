# Warnings for our own targets; Qt's and third-party headers are included as system headers.
function(velmarin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
