"""quilvar's campaign: runs of the measuring driver over graphs and seconds, their merge, and
the tables and plots made from them. bench/campanha.py is its command line."""
