#!/bin/sh
# Builds quilvar and runs it on the bundled graph, from a working directory six levels below
# a folder that holds NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col.
# Arguments, if any, are a command to run quilvar under (tools/valgrind.sh uses this).
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/tools/deps.sh"
cmake -S "$raiz" -B "$raiz/build-run" -DCMAKE_BUILD_TYPE=Release -DQUILVAR_TESTS=OFF -DQUILVAR_BENCHMARKS=OFF >/dev/null
cmake --build "$raiz/build-run" --target quilvar -j "$(nproc)" >/dev/null
pasta="$raiz/build-run/run"
mkdir -p "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo" "$pasta/1/2/3/4/5/6"
cp "$raiz/data/DSJC125.1.col" "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col"
cd "$pasta/1/2/3/4/5/6"
exec "$@" "$raiz/build-run/quilvar"
