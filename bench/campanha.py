#!/usr/bin/env python3
"""quilvar's campaigns: `bench/campanha.py --help` lists the subcommands."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bancada.cli import main  # noqa: E402, the package beside this file

if __name__ == "__main__":
    main()
